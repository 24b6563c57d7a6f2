/*
 * Defines the logging category through which the service client writes.
 */
#include "VelnoriaAPI/VelnoriaLog.h"

Q_LOGGING_CATEGORY(lcVelnoriaAPI, "tovix.velnoria")
