// The early tests' records: each case hands what it makes to a Records,
// which frees it at the end of the case.
#pragma once

#include <cstdio>
#include <vector>

#include "common/alloc.h"
#include "early/world.h"

namespace early_test {

// Frees every record handed to it at the end of a case.
class Records {
 public:
  ~Records() {
    for (void* record : records_) release_record(record);
  }
  template <typename T>
  T* keep(T* record) {
    if (record != nullptr) records_.push_back(record);
    return record;
  }
  Item* item(const char* name, const char* description = "something") {
    return keep(create_armor(name, description));
  }
  Creature* creature(const char* name, const char* description = "") {
    Creature* c = keep(create_creature(name));
    snprintf(c->description, sizeof c->description, "%s", description);
    return c;
  }

 private:
  std::vector<void*> records_;
};

}  // namespace early_test
