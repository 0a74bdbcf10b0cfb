#pragma once

#include "support/temp_dir.h"

#include <QJsonObject>
#include <QString>

#include <sys/types.h>
#include <map>
#include <string>

namespace VLTest {

// One run of the program as a child process: a home and a working folder of its own (with an
// executable "web/web" that does nothing unless told otherwise), its own configuration folder
// and host link port. Output goes to files in the working folder.
class ProgramRun {
public:
    ProgramRun();
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Before start: the environment's extra variables, the front-end to start.
    void set_env(const std::string& name, const std::string& value) { m_env[name] = value; }
    void use_front_end(const std::string& program);
    void remove_front_end();
    void write_config(const QString& name, const QString& text);
    void write_status(const QJsonObject& status);

    void start();
    // Waits for the exit: the exit code, or 128 + the signal that ended it; -1 on timeout.
    int wait(int timeoutMs = 30000);
    // True once "status" holds this run's pid with "alive" true.
    bool wait_alive(int timeoutMs = 30000) const;

    pid_t pid() const { return m_pid; }
    quint16 port() const { return m_port; }
    QString work_dir() const { return QString::fromStdString(m_work.path()); }
    QString home() const { return QString::fromStdString(m_home.path()); }
    QString status_text() const;
    std::string out() const { return readFile(m_work.file("out.txt")); }
    std::string err() const { return readFile(m_work.file("err.txt")); }

private:
    TempDir m_home;
    TempDir m_work;
    TempDir m_config;
    quint16 m_port;
    std::map<std::string, std::string> m_env;
    pid_t m_pid = -1;
    bool m_reaped = false;
};

// A child process of the test ("sleep 100" and the like) in the test's environment, ended with
// SIGKILL on destruction.
class SpawnedProcess {
public:
    explicit SpawnedProcess(const std::vector<std::string>& arguments);
    ~SpawnedProcess();
    pid_t pid() const { return m_pid; }
    bool running();
    // Runs the event loop until the child exits: its exit code, 128 + a signal, -1 on timeout.
    int wait(int timeoutMs = 30000);

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

}  // namespace VLTest
