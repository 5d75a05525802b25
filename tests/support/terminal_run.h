#pragma once
// Runs a program as a person at a terminal runs it: its standard error on a
// pseudo-terminal, its standard output into a pipe, no standard input.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

struct TerminalRun {
  int exitCode = -1;      // -1: it did not end normally (or did not start)
  QByteArray out;         // what it wrote to standard output
  QByteArray terminal;    // what it wrote to the terminal, as the terminal got it
};

// `environment` is the whole environment of the program.
inline TerminalRun RunOnTerminal(const QString& program, const QStringList& arguments,
                                 const QProcessEnvironment& environment,
                                 const QString& workingDirectory = QString()) {
  TerminalRun run;
  // Everything the child needs is made before fork: after it, only exec.
  std::vector<std::string> texts;
  texts.push_back(program.toStdString());
  for (const QString& argument : arguments) texts.push_back(argument.toStdString());
  std::vector<std::string> variables;
  for (const QString& variable : environment.toStringList()) variables.push_back(variable.toStdString());
  std::vector<char*> argv, envp;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const std::string folder = workingDirectory.toStdString();

  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    dup2(pipeEnds[1], 1);
    dup2(slave, 2);
    close(master);
    close(pipeEnds[0]);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(slave);
  close(pipeEnds[1]);
  if (child < 0) return run;

  // Both read until the program has closed them (a terminal whose other
  // end is closed reads as an error).
  pollfd ends[2] = {{master, POLLIN, 0}, {pipeEnds[0], POLLIN, 0}};
  QByteArray* into[2] = {&run.terminal, &run.out};
  int reading = 2;
  while (reading > 0) {
    if (poll(ends, 2, 120000) <= 0) {
      kill(child, SIGKILL);  // hung: the test fails on its exit code
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, got);
      } else {
        close(ends[i].fd);
        ends[i].fd = -1;
        --reading;
      }
    }
  }
  for (const pollfd& end : ends)
    if (end.fd >= 0) close(end.fd);
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}
