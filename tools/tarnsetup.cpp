// tarnsetup: makes server folders, demo data and workstations.
#include "serversetup.h"

#include "platform/db.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage:\n"
               "  tarnsetup init SERVER_DIR --branch CODE --branch-name NAME --admin USER --password PASS\n"
               "  tarnsetup demo SERVER_DIR\n"
               "  tarnsetup workstation WS_DIR --server SERVER_DIR --branch CODE\n",
               stderr);
    return 2;
}

// --name value pairs after the positional argument.
bool options(const QStringList& args, int from, const QStringList& known, QMap<QString, QString>& out)
{
    for (int i = from; i < args.size(); ++i) {
        const QString a = args[i];
        if (!a.startsWith(QLatin1String("--")) || !known.contains(a.mid(2))) {
            std::fprintf(stderr, "tarnsetup: unknown argument '%s'\n", qPrintable(a));
            return false;
        }
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "tarnsetup: %s needs a value\n", qPrintable(a));
            return false;
        }
        out[a.mid(2)] = args[++i];
    }
    for (const QString& k : known) {
        if (!out.contains(k)) {
            std::fprintf(stderr, "tarnsetup: missing --%s\n", qPrintable(k));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage();
    const QString cmd = args[1];
    const QString dir = args[2];
    try {
        if (cmd == QLatin1String("init")) {
            QMap<QString, QString> o;
            if (!options(args, 3, {"branch", "branch-name", "admin", "password"}, o))
                return usage();
            tarn::setup::InitServer({dir, o["branch"], o["branch-name"], o["admin"], o["password"], {}});
            std::printf("server folder ready: %s\n", qPrintable(dir));
        } else if (cmd == QLatin1String("demo")) {
            if (args.size() != 3)
                return usage();
            if (!QFileInfo(dir + QStringLiteral("/Tarnholt/tarnholt.mdb")).isFile()) {
                std::fprintf(stderr, "tarnsetup: no server folder at %s (run init first)\n", qPrintable(dir));
                return 1;
            }
            tarn::setup::AddDemoData(dir);
            std::printf("demo data added to %s\n", qPrintable(dir));
        } else if (cmd == QLatin1String("workstation")) {
            QMap<QString, QString> o;
            if (!options(args, 3, {"server", "branch"}, o))
                return usage();
            tarn::setup::MakeWorkstation(dir, o["server"], o["branch"], QCoreApplication::applicationDirPath());
            std::printf("workstation ready: %s\n", qPrintable(dir));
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
