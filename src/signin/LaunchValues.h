#pragma once

#include <QString>

// Writes the launch values into AppEnviroment and Config, in the order the app relies on
// (AppGroup before anything uses the shared suite). Called once by the entry, before the first window.
// The three origins come from the build (TOVIX_API_ORIGIN, TOVIX_LOGIN_ORIGIN, TOVIX_HELP_ORIGIN) and
// can be overridden by environment variables of the same names.
void writeLaunchValues();

// The origin to use: the environment variable `name` when it holds an http(s) address with a host,
// else `builtIn`; without a trailing slash. Exposed for tests.
QString launchOrigin(const char *name, const QString &builtIn);
