// The allocations a benchmark makes: every operator new of the program counted.
#pragma once

namespace tolvanek::bench {

// The allocations made since the program started.
long allocationCount();

}  // namespace tolvanek::bench
