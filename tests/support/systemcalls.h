#pragma once
// Tests that play a disk (slow, small) put their own functions in place of some of the system
// calls SQLite's default VFS makes, in this process only, and put the system's back after.
#include <QByteArray>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tarn::test {

class SystemCalls {
public:
    SystemCalls() : vfs_(sqlite3_vfs_find(nullptr)) {}
    ~SystemCalls()
    {
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            vfs_->xSetSystemCall(vfs_, it->first, it->second);
    }
    SystemCalls(const SystemCalls&) = delete;
    SystemCalls& operator=(const SystemCalls&) = delete;

    // `f` in place of the system call `name`; the system's own, to call on from `f` (null when
    // this SQLite has no such call, and nothing was replaced).
    template <typename F>
    sqlite3_syscall_ptr replace(const char* name, F f)
    {
        const sqlite3_syscall_ptr real = vfs_->xGetSystemCall(vfs_, name);
        if (real) {
            vfs_->xSetSystemCall(vfs_, name, reinterpret_cast<sqlite3_syscall_ptr>(f));
            replaced_.emplace_back(name, real);
        }
        return real;
    }

private:
    sqlite3_vfs* vfs_;
    std::vector<std::pair<const char*, sqlite3_syscall_ptr>> replaced_;
};

// The path of the file an open descriptor of this process reads and writes.
inline QByteArray FileOf(int fd)
{
    char link[4096] = {};
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    return ::readlink(proc.constData(), link, sizeof link - 1) > 0 ? QByteArray(link) : QByteArray();
}

}  // namespace tarn::test
