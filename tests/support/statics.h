#pragma once
// One reset of every class-wide state the engine and the game keep, so a test
// (or a harness) can start a fresh run inside the same process. A class that
// gains class-wide state adds its resetStatics() call to statics.cpp.

namespace citydrive_test {

void resetAllStatics();

}  // namespace citydrive_test
