#include "TextConvert.h"
