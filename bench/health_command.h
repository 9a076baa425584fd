// What the writer's benchmarks write: the output() calls of one `health`
// command as the game makes them, from the echo of the typed line to the line
// ends after the command (the player's report of the gear transcript, six
// injured parts), into a box that holds a history of a given size.
#pragma once

#include <cstddef>
#include <string>

// Box text of `size` bytes in lines of 100 characters.
inline std::string box_history(size_t size) {
  std::string text;
  while (text.size() < size) text += std::string(98, 'h') + "\r\n";
  text.resize(size);
  return text;
}

inline constexpr const char* kHealthCommand[] = {
    ">",
    "health",
    "\r\n",
    "  [DEBUG] actual vitality: 16.127029\r\n",
    "You are ",
    "in extremely bad shape.",
    "\r\n",
    "You are ",
    "full of energy.",
    "\r\n",
    "Your forehead ",
    "is ",
    "cut",
    ", ",
    "your lips ",
    "are ",
    "cut",
    ", ",
    "your chest ",
    "is ",
    "torn apart",
    ", ",
    "your right hand ",
    "is ",
    "bruised",
    ", ",
    "the fingers on your right hand ",
    "are ",
    "scratched",
    " and ",
    "your left foot ",
    "is ",
    "bleeding",
    ".",
    "\r\n\r\n",
};
