// A GUI program that imports a DLL which is not part of Windows: the
// executable checker must refuse it.
#include <windows.h>

extern "C" __declspec(dllimport) int pe_probe_value();

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return pe_probe_value();
}
