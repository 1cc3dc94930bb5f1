#pragma once

// Programs that link bench_allocation_counter count every heap allocation they
// make, so a timed loop can also say how many allocations it cost.
namespace bench {

long long allocationCount();

}  // namespace bench
