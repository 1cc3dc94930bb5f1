#include "menus/quib_eval.h"

bool Quib_Eval::doingEval = false;
