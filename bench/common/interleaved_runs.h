// Contenders of a benchmark that take turns (A B A B ...), so that whatever
// else the machine does falls on each of them alike, and are compared by their
// medians: the median says what a run usually takes, the fastest what it takes
// undisturbed.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench/common/median.h"
#include "bench/common/run_program.h"

struct contender {
  std::string name;
  std::function<run_figures()> run;  // one run, timed
  std::vector<double> seconds = {};  // of each run, in turn
  long peak_kilobytes = 0;           // the highest of the runs

  double median() const { return ::median(seconds); }
  double fastest() const { return *std::min_element(seconds.begin(), seconds.end()); }
};

// Runs each contender rounds times, one after the other in every round.
inline void run_interleaved(const std::vector<contender*>& contenders, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    for (contender* each : contenders) {
      const run_figures figures = each->run();
      each->seconds.push_back(figures.seconds);
      each->peak_kilobytes = std::max(each->peak_kilobytes, figures.peak_kilobytes);
    }
  }
}

// "met" or "missed", for a ratio against the goal it must not exceed.
inline const char* goal_verdict(double ratio, double goal) { return ratio <= goal ? "met" : "missed"; }
