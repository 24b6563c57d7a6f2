/*
 * Defines the shared log category, whose name logging rules can filter.
 */
#include "NetworkKit/NetworkLog.h"

Q_LOGGING_CATEGORY(lcNetworkKit, "tovix.network")
