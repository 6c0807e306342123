// A display of its own with a real window manager, for the window tests that must see windows as a
// user's desktop frames them (a title bar and borders the window manager adds, placed by it): an
// Xvfb server and openbox on it, each a child of the test process that ends with it (also when the
// test is killed). Started before the application, whose platform then is xcb on that display.
//
// Where Xvfb or openbox is not installed, or does not start, Start says why and the test skips.
// The application (made once per process) is never destroyed: the server and the window manager
// are not ended before it, but with the process.
#pragma once

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>

#include "support/TestSupport.h"

namespace GuiTest {

class WindowManagerDisplay {
public:
    // Starts Xvfb with one screen of `width` x `height` and openbox on it, and points the
    // application to be made at it (QT_QPA_PLATFORM=xcb, DISPLAY). Empty when both run; else why
    // not. The window manager is known to run once it frames a window (WaitForFrames).
    std::string Start(int width, int height)
    {
        for (const char *tool : {"Xvfb", "openbox"})
            if (FindInPath(tool).empty())
                return std::string(tool) + " is not installed (apt-get install xvfb openbox)";
        const std::string xvfbLog = (dir_ / "xvfb.log").string();
        int told[2];
        if (::pipe(told) != 0)
            return "no pipe for Xvfb's display number";
        const std::string fd = std::to_string(told[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const pid_t xvfb =
            Spawn({"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, xvfbLog, {}, told[0]);
        ::close(told[1]);
        if (xvfb < 0) {
            ::close(told[0]);
            return "Xvfb could not be started";
        }
        // The display number, once the server takes connections; end of file when it failed.
        std::string number;
        for (;;) {
            pollfd wait{told[0], POLLIN, 0};
            if (::poll(&wait, 1, 60000) <= 0)
                break;
            char c = 0;
            if (::read(told[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(told[0]);
        if (number.empty())
            return "Xvfb did not start: " + Tail(xvfbLog);
        display_ = ":" + number;
        // openbox with its defaults, not the settings of whoever runs the test.
        const pid_t wm = Spawn({"openbox", "--sm-disable"}, (dir_ / "openbox.log").string(),
                               {{"DISPLAY", display_}, {"XDG_CONFIG_HOME", (dir_ / "config").string()}}, -1);
        if (wm < 0)
            return "openbox could not be started";
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", QByteArray::fromStdString(display_));
        return {};
    }

    const std::string &Display() const { return display_; }
    std::string OpenboxLog() const { return Tail((dir_ / "openbox.log").string()); }

private:
    static std::string FindInPath(const std::string &tool)
    {
        const char *path = std::getenv("PATH");
        std::stringstream folders(path ? path : "");
        for (std::string folder; std::getline(folders, folder, ':');)
            if (!folder.empty() && ::access((folder + "/" + tool).c_str(), X_OK) == 0)
                return folder + "/" + tool;
        return {};
    }

    // A child that ends when this process does, with these variables set, its output into `log`;
    // the descriptor `closeInChild` (when not -1) is closed in it. Everything the child needs is
    // made before the fork: the child only calls what is safe after one.
    static pid_t Spawn(const std::vector<std::string> &command, const std::string &log,
                       const std::vector<std::pair<std::string, std::string>> &variables, int closeInChild)
    {
        std::vector<std::string> environment;
        for (char **v = environ; *v; ++v) {
            const std::string entry(*v);
            bool replaced = false;
            for (const auto &[name, value] : variables)
                replaced = replaced || entry.rfind(name + "=", 0) == 0;
            if (!replaced)
                environment.push_back(entry);
        }
        for (const auto &[name, value] : variables)
            environment.push_back(name + "=" + value);
        std::vector<char *> argv, envp;
        for (const std::string &word : command)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        for (const std::string &entry : environment)
            envp.push_back(const_cast<char *>(entry.c_str()));
        envp.push_back(nullptr);
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child != 0)
            return child;
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127); // the test ended meanwhile
        if (closeInChild >= 0)
            ::close(closeInChild);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }

    static std::string Tail(const std::string &log)
    {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        return all.size() > 600 ? all.substr(all.size() - 600) : all;
    }

    TestSupport::TempDir dir_;
    std::string display_;
};

} // namespace GuiTest
