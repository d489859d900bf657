/*
 * Defines the logging categories that log.h declares. Each has a dotted "tarn." name, and
 * QT_LOGGING_RULES switches it on by that name.
 */
#include "log.h"

namespace tarn {

Q_LOGGING_CATEGORY(lcDb, "tarn.db")
Q_LOGGING_CATEGORY(lcSettings, "tarn.settings")
Q_LOGGING_CATEGORY(lcFiles, "tarn.files")
Q_LOGGING_CATEGORY(lcUi, "tarn.ui")
Q_LOGGING_CATEGORY(lcPos, "tarn.pos")
Q_LOGGING_CATEGORY(lcChat, "tarn.chat")
Q_LOGGING_CATEGORY(lcSession, "tarn.session")
Q_LOGGING_CATEGORY(lcLauncher, "tarn.launcher")
Q_LOGGING_CATEGORY(lcReport, "tarn.report")

}  // namespace tarn
