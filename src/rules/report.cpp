/*
 * Keeps the current receiver of the rules' reports, a silent one at first, so the rules can report
 * without checking for null.
 */
#include "rules/report.h"

namespace {

class Silent final : public Report {
 public:
  void square(int, int, Picture) override {}
  void status(StatusField) override {}
  void points_scored() override {}
  void aid_released(Aid) override {}
  void sonic_latched(bool) override {}
  void blast_shown() override {}
  void level_clearing() override {}
  void level_ready() override {}
  void player_caught(bool) override {}
};

Silent silent;
Report* current = &silent;

}  // namespace

// Only the pointer is kept: the caller still owns the report and must unset it before destroying
// it.
void rules_report_set(Report* report) { current = report != nullptr ? report : &silent; }

Report& rules_report() { return *current; }
