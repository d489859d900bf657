#pragma once
// Logging categories. A failure that is deliberately absorbed (a picture that does not load,
// a poll that cannot read the chat, a lookup that falls back to its default) is logged through
// one of these, never dropped silently. Switch them on with QT_LOGGING_RULES, e.g.
// QT_LOGGING_RULES="tarn.*.debug=true".

#include <QLoggingCategory>

namespace tarn {

Q_DECLARE_LOGGING_CATEGORY(lcDb)        // tarn.db: database files, reads that fell back
Q_DECLARE_LOGGING_CATEGORY(lcSettings)  // tarn.settings: the settings store
Q_DECLARE_LOGGING_CATEGORY(lcFiles)     // tarn.files: pictures, help, lock files, folders
Q_DECLARE_LOGGING_CATEGORY(lcUi)        // tarn.ui: screens and boxes
Q_DECLARE_LOGGING_CATEGORY(lcPos)       // tarn.pos: sale, posting, documents, clients
Q_DECLARE_LOGGING_CATEGORY(lcChat)      // tarn.chat: the chat and its poll
Q_DECLARE_LOGGING_CATEGORY(lcSession)   // tarn.session: login, rights, branch
Q_DECLARE_LOGGING_CATEGORY(lcLauncher)  // tarn.launcher: binding, installation, launches, probe, service
Q_DECLARE_LOGGING_CATEGORY(lcReport)    // tarn.report: templates, layout, printing

}  // namespace tarn
