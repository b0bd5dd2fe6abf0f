#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO at path, for tests that show nothing waits on one. Should the code
// under test block in open() anyway, the FIFO's other end is opened (and
// closed again) after the deadline and then every 100 ms, so the call
// returns and the test fails on blocked() instead of hanging.
class FifoGuard
{
public:
    explicit FifoGuard(const QString &path, int deadlineMs = 3000) : m_path(QFile::encodeName(path))
    {
        // A writer released this way may write after the far end closed.
        std::signal(SIGPIPE, SIG_IGN);
        m_valid = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_valid)
            m_watcher = std::thread([this, deadlineMs] { watch(deadlineMs); });
    }

    ~FifoGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_watcher.joinable())
            m_watcher.join();
    }

    FifoGuard(const FifoGuard &) = delete;
    FifoGuard &operator=(const FifoGuard &) = delete;

    bool isValid() const { return m_valid; }
    // True once something waited on the FIFO past the deadline.
    bool blocked() const { return m_blocked; }

private:
    void watch(int deadlineMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto wait = std::chrono::milliseconds(deadlineMs);
        while (!m_wake.wait_for(lock, wait, [this] { return m_done; })) {
            m_blocked = true;
            // Opened for reading and writing, a FIFO never waits, and it
            // releases a blocked open() of either end.
            const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK);
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (fd >= 0)
                ::close(fd);
            lock.lock();
            wait = std::chrono::milliseconds(100);
        }
    }

    QByteArray m_path;
    bool m_valid = false;
    std::atomic<bool> m_blocked{false};
    bool m_done = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_watcher;
};
