// The main loop of the field process: one pass per simulation step.
#pragma once

// Rebuilds the scene (while objects are removed), collects the step's
// modules, answers them and closes the transmission; returns when the master
// has finished.
void ProcessData();
