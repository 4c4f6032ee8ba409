// The options of a place and a time that the tools' command lines share (--site, --tz,
// --time, --day): the sun library's readers, with the option named in front of each message.
#pragma once

#include <string>

#include "tools/sun/civil_time.h"
#include "tools/sun/site.h"

namespace lumvera {

// "--site LATITUDE,LONGITUDE".
bool ReadSiteOption(const std::string& text, Site& site, std::string& error);
// "--tz ZONE".
bool ReadZoneOption(const std::string& text, TimeZone& zone, std::string& error);
// "--time T": a timestamp, local time in zone when it names no zone of its own.
bool ReadTimeOption(const std::string& text, const TimeZone& zone, Instant& instant,
                    std::string& error);
// "--day DATE".
bool ReadDayOption(const std::string& text, CivilDate& date, std::string& error);

// The site as a message shows it: "51.97,5.66", the way --site reads it back.
std::string SiteText(const Site& site);

}  // namespace lumvera
