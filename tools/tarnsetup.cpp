// tarnsetup: makes server folders, demo data and workstations.
#include "serversetup.h"
#include "demosales.h"
#include "tarnsetup_templates.h"

#include "cli.h"

#include "central/core/maintenance.h"
#include "central/core/sqlfile.h"
#include "framework/startup.h"
#include "framework/credentials.h"
#include "framework/files.h"
#include "framework/schema.h"
#include "platform/db.h"
#include "framework/settingkeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage:\n"
               "  tarnsetup init SERVER_DIR --branch CODE --branch-name NAME --admin USER --password PASS [--group GROUP]\n"
               "  tarnsetup demo SERVER_DIR\n"
               "  tarnsetup upgrade SERVER_DIR [--workstation WS_DIR]\n"
               "  tarnsetup workstation WS_DIR --server SERVER_DIR --branch CODE\n"
               "  tarnsetup serverpath SERVER_DIR [--path PATH]   (the path every workstation must use)\n"
               "  tarnsetup master-password    (reads the new password from standard input)\n",
               stderr);
    return 2;
}

// The control module's master account: its password's Argon2id string in Options\Kidor of
// this user's settings. Read from standard input so that it never shows in a process list.
int masterPassword()
{
    char line[256] = {0};
    if (!std::fgets(line, sizeof line, stdin)) {
        std::fputs("tarnsetup: no password given on standard input\n", stderr);
        return 1;
    }
    QString pw = QString::fromUtf8(line);
    while (pw.endsWith(QLatin1Char('\n')) || pw.endsWith(QLatin1Char('\r')))
        pw.chop(1);
    const QString cleaned = tarn::NormalisePassword(pw);
    if (cleaned.size() < 4 || cleaned.size() > 20) {
        std::fputs("tarnsetup: the master password must have 4 to 20 characters (the login field holds 20)\n", stderr);
        return 1;
    }
    const tarn::Result<QString> stored = tarn::HashPassword(cleaned);
    if (!stored) {
        std::fprintf(stderr, "tarnsetup: %s\n", qPrintable(stored.error()));
        return 1;
    }
    tarn::keys::MasterPassword.set(stored.value());
    std::printf("master password stored in %s\n", qPrintable(tarn::settings::ConfigFilePath()));
    return 0;
}

// The branch's files the maintenance console compacts, set up once to be compacted while the
// front desk works (their free pages given back a few at a time): each file not yet so is
// rewritten whole, which every other program waits for, so the upgrade runs with the front desk
// closed. False when a file could not be (it is named; the upgrade can be run again).
bool setUpForCompactionInUse(const QString& server)
{
    bool all = true;
    for (const char* folder : {tarn::files::kBranchDir, tarn::files::kBooksDir}) {
        const QString dir = server + QString::fromLatin1(folder);
        for (const QString& name : tarn::central::DatabaseFiles(dir)) {
            QElapsedTimer t;
            t.start();
            const tarn::Result<bool> done = tarn::central::sqlfile::SetUpForCompactionInUse(dir + name);
            if (!done) {
                std::fprintf(stderr, "tarnsetup: %s not set up to be compacted while in use: %s\n",
                             qPrintable(QDir::toNativeSeparators(dir + name)), qPrintable(done.error()));
                all = false;
            } else if (done.value()) {
                std::printf("%s set up to be compacted while in use (rewritten once, %.1f s)\n",
                            qPrintable(QDir::toNativeSeparators(dir + name)), double(t.elapsed()) / 1000.0);
            }
        }
    }
    if (!all)
        std::fprintf(stderr, "tarnsetup: run the upgrade again when no program uses those files\n");
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    tarn::startup::KeepNewFilesFromOthers();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args[1] == QLatin1String("master-password")) {
        try {
            return masterPassword();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tarnsetup: %s\n", e.what());
            return 1;
        }
    }
    if (args.size() < 3)
        return usage();
    const QString cmd = args[1];
    const QString dir = args[2];
    // The verbs that open the server folder named first (workstation checks its --server;
    // recording the path is how a moved folder is accepted again).
    if ((cmd == QLatin1String("demo") || cmd == QLatin1String("upgrade")) &&
        !tarn::cli::ServerPathAccepted("tarnsetup", dir))
        return 1;
    try {
        if (cmd == QLatin1String("init")) {
            QMap<QString, QString> o;
            const QStringList names{"branch", "branch-name", "admin", "password"};
            if (!tarn::cli::Options("tarnsetup", args, 3, names + QStringList{"group"}, names, o))
                return usage();
            tarn::setup::InitServer({dir, o["branch"], o["branch-name"], o["admin"], o["password"], {}, o.value("group")});
            std::printf("server folder ready: %s\n", qPrintable(dir));
        } else if (cmd == QLatin1String("demo")) {
            if (args.size() != 3)
                return usage();
            if (!QFileInfo(tarn::files::PathIn(dir + QLatin1Char('/'), tarn::files::Db::System)).isFile()) {
                std::fprintf(stderr, "tarnsetup: no server folder at %s (run init first)\n", qPrintable(dir));
                return 1;
            }
            tarn::setup::AddDemoData(dir);
            tarn::setup::AddDemoSales(dir);
            tarn::setup::AddResultDefinitions(dir);
            std::printf("demo data added to %s\n", qPrintable(dir));
        } else if (cmd == QLatin1String("upgrade")) {
            // An existing folder gets what later versions added (tables, columns, indexes,
            // search keys, the report definitions of the standard result templates); rows are
            // kept, keys are filled once. A workstation named too gets its own part.
            QMap<QString, QString> o;
            if (!tarn::cli::Options("tarnsetup", args, 3, {"workstation"}, {}, o))
                return usage();
            if (!QFileInfo(tarn::files::PathIn(dir + QLatin1Char('/'), tarn::files::Db::System)).isFile()) {
                std::fprintf(stderr, "tarnsetup: no server folder at %s\n", qPrintable(dir));
                return 1;
            }
            // The folder is at its recorded path (checked above): what died writes left goes.
            tarn::startup::ClearLeftWrites(tarn::setup::WithSlash(dir));
            tarn::schema::EnsureServer(tarn::setup::WithSlash(dir));
            tarn::setup::AddResultDefinitions(dir);
            if (!setUpForCompactionInUse(tarn::setup::WithSlash(dir)))
                return 1;
            std::printf("server folder up to date: %s\n", qPrintable(dir));
            if (o.contains(QStringLiteral("workstation"))) {
                const QString missing =
                    tarn::setup::UpgradeWorkstation(o["workstation"], QCoreApplication::applicationDirPath());
                if (!missing.isEmpty()) {
                    std::fprintf(stderr, "tarnsetup: workstation %s not complete: %s\n", qPrintable(o["workstation"]),
                                 qPrintable(missing));
                    return 1;
                }
                std::printf("workstation up to date: %s\n", qPrintable(o["workstation"]));
            }
        } else if (cmd == QLatin1String("workstation")) {
            QMap<QString, QString> o;
            const QStringList names{"server", "branch"};
            if (!tarn::cli::Options("tarnsetup", args, 3, names, names, o))
                return usage();
            tarn::setup::MakeWorkstation(dir, o["server"], o["branch"], QCoreApplication::applicationDirPath());
            // The result program's standard templates: installation data of every workstation.
            tarn::setup::InstallResultTemplates(dir + QStringLiteral("/Systems/Dummy/"));
            std::printf("workstation ready: %s\n", qPrintable(dir));
        } else if (cmd == QLatin1String("serverpath")) {
            QMap<QString, QString> o;
            if (!tarn::cli::Options("tarnsetup", args, 3, {"path"}, {}, o))
                return usage();
            tarn::setup::RecordPath(dir, o.value("path"));
            std::printf("workstations must open the server folder as %s\n",
                        qPrintable(tarn::startup::ReadRecordedPath(dir).valueOr(QString())));
        } else {
            return usage();
        }
    } catch (const tarn::setup::SetupError& e) {
        std::fprintf(stderr, "tarnsetup: %s\n", e.what());
        return 1;
    } catch (const tarn::db::DbError& e) {
        std::fprintf(stderr, "tarnsetup: database error: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnsetup: %s\n", e.what());
        return 1;
    }
    return 0;
}
