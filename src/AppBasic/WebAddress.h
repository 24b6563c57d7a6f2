#pragma once

class QUrl;

// A well-formed http or https address with a host: what the app loads, shows or sends to.
bool isWebAddress(const QUrl &url);
