// The result of a run, one row per organ: its name, one-sided area, the answer's values
// as Lumvera sent them, the absorbed light per unit area, that relative to an unshaded
// horizontal black leaf, and an estimate of its noise; as a text table or CSV. A run at a
// place adds the organ's area in m² and its absorbed light in physical units.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/organ_answer.h"

namespace lumvera {

struct OrganRow {
  std::string name;
  double area = 0;
  bool answered = false;
  std::vector<std::string> values;  // "%g" of each set slot, "" for an unset one
  double absorbed_per_area = 0;     // meaningful only when answered
  double relative = -1;             // below 0: unknown
  double noise_percent = -1;        // standard error in % of the light; below 0: unknown
  // With physical units: the area in m², the light absorbed, and that per m² of the organ.
  double area_m2 = 0;
  double absorbed = 0;
  double absorbed_per_m2 = 0;
};

struct OrganTable {
  std::vector<std::string> value_names;  // one per answer parameter
  std::vector<OrganRow> rows;
  std::string physical_unit;  // "µmol/s PAR", "mol PAR", ...; "" for no physical columns
};

// Names of the answer's parameters: "light 1".. with one run; with several runs "ratio",
// "ratio sd", then "mean 1", "sd 1", ... per spectrum sample.
std::vector<std::string> AnswerValueNames(int spectrum_samples, int number_of_runs);

// Light absorbed per unit area: the answer's light summed over the spectrum samples
// (with several runs, the means), divided by the organ's area.
double AbsorbedPerArea(const AnswerSlots& answer, int spectrum_samples, int number_of_runs,
                       double area);

OrganTable MakeOrganTable(const std::vector<Organ>& organs, const std::vector<OrganAnswer>& answers,
                          int spectrum_samples, int number_of_runs);

// The table's column names, and an organ's cells as the table shows them (missing for a
// value the organ lacks).
std::vector<std::string> OrganTableHeader(const OrganTable& table);
std::vector<std::string> OrganTableCells(const OrganTable& table, const OrganRow& row,
                                         const char* missing);

// Columns aligned with blanks (a UTF-8 character counts as one); an organ without answer
// shows "-".
void PrintOrganTable(std::FILE* out, const OrganTable& table);

// The same as CSV (RFC 4180 quoting), empty cells for an organ without answer.
bool WriteOrganCsv(const std::string& path, const OrganTable& table, std::string& error);

}  // namespace lumvera
