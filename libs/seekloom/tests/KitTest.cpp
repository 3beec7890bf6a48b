#include "SeekKit.h"
