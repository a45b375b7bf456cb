/*
 * Starts a headless X server in a child process and reports the display number that server chose
 * for itself. The constructor forks, points Xvfb's -displayfd at a pipe, and reads the number
 * back, so Display() is ready once construction returns. The destructor sends SIGTERM and waits
 * for the child. Installed() lets a caller skip tests before trying to start a server.
 */
#pragma once
// A private Xvfb for a test or benchmark: it picks a free display number
// itself (-displayfd) and is stopped when the object goes.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kv::test {

class XvfbServer {
public:
    // Checks each colon-separated PATH entry for an executable named Xvfb.
    static bool Installed() {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= dirs.size()) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            if (access((dirs.substr(start, end - start) + "/Xvfb").c_str(), X_OK) == 0) return true;
            start = end + 1;
        }
        return false;
    }

    // Starts the server; Display() is empty when that failed.
    explicit XvfbServer(const char* screen = "1920x1080x24") {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   "-ac", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent has to drop its write end here. Otherwise read would never see end of file
        // when exec fails and the child exits with 127.
        close(fds[1]);
        if (m_pid < 0) {
            close(fds[0]);
            return;
        }
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(fds[0]);
        // Xvfb writes the number and a newline: "99\n" becomes ":99".
        if (!number.empty()) m_display = ":" + number;
    }

    ~XvfbServer() {
        if (m_pid > 0) {
            // Waiting reaps the child, even one that has already exited after a failed exec.
            kill(m_pid, SIGTERM);
            int status;
            waitpid(m_pid, &status, 0);
        }
    }
    // Copying is deleted, so only one object ever signals and reaps this pid.
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace kv::test
