// Kills a process in the middle of its saves: a forked child saves in a loop
// until killed, at a different point of the loop each time.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

// For each trial: forks a child that calls save(1), save(2), save(1), ...
// until it is killed with SIGKILL, a random 0 to 20 ms after its first save
// ended, then calls check() in this process.
template <typename Save, typename Check>
void killDuringSaves(int trials, Save save, Check check) {
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> delay(0, 20000);
  for (int trial = 0; trial < trials; ++trial) {
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      save(1);
      const char one = 1;
      if (::write(saved[1], &one, 1) != 1) ::_exit(1);
      for (int generation = 2;; generation = 3 - generation) save(generation);
    }
    ::close(saved[1]);
    char byte = 0;
    const bool running = ::read(saved[0], &byte, 1) == 1;
    ::close(saved[0]);
    if (running) std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(running && WIFSIGNALED(status)) << "the saving child ended on its own";
    check(trial);
  }
}
