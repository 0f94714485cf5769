// Operator notices: one line each in the operator log of the host folder, and
// the same line on the console.
#pragma once

#include <cstdio>
#include <string>

constexpr const char* operator_log_name = "OPERATOR.LOG";

// Appends "DATE TIME notice: detail" to the log (opened and closed for the line,
// so it is whole on disk) and writes it to console, when there is one. Notice
// and detail are made visible: a detail can neither end the line early nor
// reach the terminal of whoever reads it.
void report_operator_notice(const std::string& folder, std::FILE* console, const std::string& notice,
                            const std::string& detail);
