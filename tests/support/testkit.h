#pragma once
// What every test stands on: a temporary server folder and workstation made by the same code
// as the set-up tool, settings kept inside the sandbox, a fixed clock, and scripted answers
// for every box the system shows.

#include "platform/boxes.h"
#include "platform/db.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <vector>

namespace tarn::test {

// Server-relative paths of the files tests look into.
inline const QString kMainData = QStringLiteral("DataServOff/BRANCH/maindata.mdb");
inline const QString kMainAcct = QStringLiteral("DataServOff/BRANCH/mainacct.mdb");
inline const QString kTarnFile = QStringLiteral("DataServOff/BRANCH/tarnfile.mdb");
inline const QString kTarnPack = QStringLiteral("DataServOff/BRANCH/tarnpack.mdb");
inline const QString kTarnCharge = QStringLiteral("DataServOff/BRANCH/tarncharge.mdb");
inline const QString kBook = QStringLiteral("DataServOff/BRANCH/Books/book.mdb");
inline const QString kCashierLedger = QStringLiteral("DataServOff/BRANCH/Books/Cashier.mdb");
inline const QString kLabInv = QStringLiteral("DataServOff/BRANCH/Books/labinv.mdb");
inline const QString kRadInv = QStringLiteral("DataServOff/BRANCH/Books/radinv.mdb");
inline const QString kLabRes = QStringLiteral("DataServOff/BRANCH/tarnlabres.mdb");
inline const QString kXrayRes = QStringLiteral("DataServOff/BRANCH/tarnxrayres.mdb");
inline const QString kUltRes = QStringLiteral("DataServOff/BRANCH/tarnultres.mdb");
inline const QString kEchoRes = QStringLiteral("DataServOff/BRANCH/tarn2dres.mdb");
inline const QString kCtRes = QStringLiteral("DataServOff/BRANCH/tarnctres.mdb");
inline const QString kMamRes = QStringLiteral("DataServOff/BRANCH/tarnmamres.mdb");
inline const QString kChat = QStringLiteral("Tarnholt/chatter.mdb");
inline const QString kTutorial = QStringLiteral("Tarnholt/tutorial.mdb");
inline const QString kSystem = QStringLiteral("Tarnholt/tarnholt.mdb");
inline const QStringList kResultDbs = {kLabRes, kXrayRes, kUltRes, kEchoRes, kCtRes, kMamRes};

class Sandbox {
public:
    explicit Sandbox(const QString& branch = QStringLiteral("MAIN"));
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    QString root() const { return dir_.path() + QLatin1Char('/'); }
    QString server() const { return root() + QStringLiteral("server/"); }
    QString workstation() const { return root() + QStringLiteral("ws/"); }
    QString programDir() const { return root() + QStringLiteral("ws/Systems"); }
    QString branch() const { return branch_; }
    // A server-relative path ("DataServOff/BRANCH/Books/book.mdb").
    QString path(const QString& rel) const { return server() + rel; }

    db::Connection open(const QString& rel) const;
    db::ExecResult exec(const QString& rel, const QString& sql, const QVariantList& params = {}) const;
    QVariant value(const QString& rel, const QString& sql, const QVariantList& params = {}) const;
    std::vector<db::Row> rows(const QString& rel, const QString& sql, const QVariantList& params = {}) const;

    void addUser(const QString& name, const QString& password, const QString& letters,
                 const QString& branch = {}, const QString& fullName = QStringLiteral("Test User")) const;
    void addBranch(const QString& code, const QString& name) const;

    // Boxes: scripted replies are taken in order; with none left, the box gets its neutral
    // answer (custom box: its default button's answer; question: No; input: cancelled).
    void answer(int answer);
    void answerInput(const QString& text);
    void answerInputCancel();
    std::vector<boxes::Request> boxesSeen;
    QString lastBoxText() const { return boxesSeen.empty() ? QString() : boxesSeen.back().text; }

    void setNow(const QDateTime& at);

    // Default admin made by the fixture: "admin" / "secret", all letters, this branch.
    static QString adminName() { return QStringLiteral("admin"); }
    static QString adminPassword() { return QStringLiteral("secret"); }

private:
    QTemporaryDir dir_;
    QString branch_;
    std::deque<boxes::Reply> replies_;
    QByteArray oldXdg_;
};

}  // namespace tarn::test
