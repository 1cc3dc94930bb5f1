#include "races/competitor.h"
