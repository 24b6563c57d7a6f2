/*
 * Defines the account module's two logging categories, the user one enabled from info level
 * upward.
 */
#include "AppAccountLogin/AccountLog.h"

Q_LOGGING_CATEGORY(lcAccount, "tovix.account")
Q_LOGGING_CATEGORY(lcAccountUser, "tovix.account.user", QtInfoMsg)
