// The recovery point: the fatal stops throw recovery_return with the exit status,
// and main catches it (the installer stores it in exit_status and quits; the tools
// exit with it). A stop that finds no recovery point ends the program with 90.
#pragma once

#include <cstdint>

struct recovery_return {
  int16_t status;  // 70 fatal message, 49 out of memory
};

// Exit statuses of the stops.
constexpr int16_t fatal_exit_status = 70;
constexpr int16_t out_of_memory_exit_status = 49;
constexpr int16_t nested_stop_exit_status = 80;
constexpr int16_t no_recovery_exit_status = 90;

// True while a recovery point is established.
extern bool recovery_point_established;

// Establishes the recovery point for the lifetime of the object (the scope of
// the try block that catches recovery_return).
struct recovery_point_scope {
  recovery_point_scope() : was_established(recovery_point_established) { recovery_point_established = true; }
  ~recovery_point_scope() { recovery_point_established = was_established; }
  recovery_point_scope(const recovery_point_scope&) = delete;
  recovery_point_scope& operator=(const recovery_point_scope&) = delete;
  bool was_established;  // restored at the end, so scopes nest
};
