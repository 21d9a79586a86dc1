#!/bin/bash
# The crash guard's scenario with a thread of the program that overflows its
# stack: the handler itself then has next to no stack on the failing thread.
CRASH_MODE=overflow exec bash "$(dirname "$0")/scenario_crash_guard.sh"
