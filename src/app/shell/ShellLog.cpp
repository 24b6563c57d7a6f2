/*
 * Defines the log category that the shell's sources share.
 */
#include "app/shell/ShellLog.h"

// Logging filter rules match this string.
Q_LOGGING_CATEGORY(lcShell, "tovix.shell")
