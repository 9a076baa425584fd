/*
 * Hands out record memory from malloc, to be returned through release_record; with
 * VORLINDAR_FAULT_INJECTION defined, a request first advances its kind's counter and is then
 * checked against the environment's rules.
 */
#include "common/alloc.h"

#include <cstdlib>

#ifdef VORLINDAR_FAULT_INJECTION

#include <cstring>
#include <map>
#include <string>

namespace {

// Allocations made so far, by kind. Test builds only.
std::map<std::string, long>& allocation_counts() {
  static std::map<std::string, long> counts;
  return counts;
}

// Whether the rules of VORLINDAR_FAIL_ALLOC ask the `nth` allocation of kind
// `what` to fail.
bool rule_says_fail(const char* rules, const char* what, long nth) {
  const std::size_t what_length = std::strlen(what);
  const char* rule = rules;
  while (*rule != '\0') {
    const char* end = std::strchr(rule, ',');
    if (end == nullptr) end = rule + std::strlen(rule);
    const char* colon = static_cast<const char*>(std::memchr(rule, ':', end - rule));
    const char* kind_end = colon != nullptr ? colon : end;
    // The length test keeps the kind "item" from matching a rule "items:2" by prefix.
    if (static_cast<std::size_t>(kind_end - rule) == what_length &&
        std::strncmp(rule, what, what_length) == 0) {
      if (colon == nullptr) return true;
      char* number_end = nullptr;
      const long wanted = std::strtol(colon + 1, &number_end, 10);
      // The number must run right up to the comma or end, so "item:2x" matches nothing; "item:"
      // reads as 0, which no count reaches.
      if (number_end == end && wanted == nth) return true;
    }
    rule = *end == ',' ? end + 1 : end;
  }
  return false;
}

}  // namespace

void reset_allocation_counts() {
  allocation_counts().clear();
}

void* allocate_record(std::size_t size, const char* what) {
  // Counted before the rules are consulted, so a refused request uses up its number: under
  // "item:2" the third item reaches malloc.
  const long nth = ++allocation_counts()[what != nullptr ? what : ""];
  const char* rules = std::getenv("VORLINDAR_FAIL_ALLOC");
  if (rules != nullptr && what != nullptr && rule_says_fail(rules, what, nth)) return nullptr;
  return std::malloc(size);
}

#else

void* allocate_record(std::size_t size, const char* /*what*/) {
  return std::malloc(size);
}

#endif

void release_record(void* record) {
  std::free(record);
}
