#include "Application.h"
int main(int argc, char** argv) {
    platform::GuardedApplication app(argc, argv);
    return 0;
}
