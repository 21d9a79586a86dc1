// What the main form keeps from one run to the next, and where: the
// description its settings store is given.
#pragma once

#include "components/formstorage.h"

void DescribeStoredSettings(vcl::TFormStorage& store);
