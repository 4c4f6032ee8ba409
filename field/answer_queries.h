// Answering the queries of a step: the light simulation and the answers sent
// back to the masters.
#pragma once

struct Grid;

// Runs the step's light simulation and answers every query group.
void AnswerQueries(Grid& grid);
