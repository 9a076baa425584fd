// A DLL of our own: a program that imports it does not run from a bare folder.
extern "C" __declspec(dllexport) int pe_probe_value() {
  return 7;
}
