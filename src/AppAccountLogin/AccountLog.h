#pragma once

#include <QLoggingCategory>

// Lines of the account module: the links it is handed ("外链url:", with the token and the user
// record left out), and why a link was refused.
Q_DECLARE_LOGGING_CATEGORY(lcAccount)
// The user record of a sign-in link ("外链user:"): it holds the e-mail, so it is a debug line that
// is off unless the rules turn "tovix.account.user.debug" on.
Q_DECLARE_LOGGING_CATEGORY(lcAccountUser)
