/*
 * Defines the log category; Qt's filter rules match its quoted name.
 */
#include "app/faceswap/FaceSwapLog.h"

Q_LOGGING_CATEGORY(lcFaceSwap, "tovix.faceswap")
