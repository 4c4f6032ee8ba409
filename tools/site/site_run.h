// Running the fields of a run at a place: each moment said with its sun and its light, the
// fields of its sun and its sky started in turn, their answers added up at their worth.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/field_driver/field_run.h"
#include "tools/site/moment_table.h"
#include "tools/site/site_answers.h"
#include "tools/site/site_moments.h"
#include "tools/site/site_plan.h"

namespace lumvera {

// Lights the planned field at index of the plan with its own seed, as a field of its own or
// in-process; answers get each organ's answer. False with a message, or with none when a
// signal stopped the run.
using SessionLighter =
    std::function<bool(const PlannedSession& session, std::size_t index, std::uint32_t seed,
                       std::vector<OrganAnswer>& answers, std::string& error)>;

// Fields started one after another in the private directory of run, each with the lines of
// base and its own seed and light.
SessionLighter FieldSessions(const FieldRun& run, const FieldJob& base);

// Lights every field of the plan, and adds their answers to sum in units of the plan's
// global light; fields, when given, receives each field's light per organ. Unless quiet,
// says each moment before its fields. False with a message when a field fails, or with none
// when a signal stopped the run.
bool RunSiteFields(const SessionLighter& light, const FieldJob& base, const SiteMoments& moments,
                   const SitePlan& plan, const SiteOptions& options, SiteAnswerSum& sum,
                   std::string& error, std::vector<FieldLight>* fields = nullptr);

// "2024-06-21 14:00:00 UTC+02:00: sun 58.21° high at azimuth 205.33°; global 650.1 W/m² =
// direct 530.2 + diffuse 119.9", with "all diffuse" or "no light" where that is so.
std::string MomentLine(const SiteMoment& moment, const TimeZone& zone);

// "49 moments (17 without light), 32 fields for the sun and 1 for the sky".
std::string FieldCountLine(const SiteMoments& moments, const SitePlan& plan);

// The lines that give a field its light: "light source: x y z 1" towards the sun, or "sky
// file: NAME".
std::string LightSourceLine(const std::array<double, 3>& towards_sun);

}  // namespace lumvera
