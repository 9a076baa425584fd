// A console-subsystem program: the executable checker must refuse it.
int main() {
  return 0;
}
