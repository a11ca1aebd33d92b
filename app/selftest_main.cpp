#include <cstdio>
int main() { std::puts("Quillbox L"); return 0; }
