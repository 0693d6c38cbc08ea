// The Direct3D 9 stand-in: types and values, capabilities, the object
// interfaces with Direct3DCreate9, adapter configuration, present sinks and
// the software device's test controls. Everything is in namespace varnok,
// under the names the engine uses.
#pragma once

#include "platform/d3d9/d3d9_adapter.h"
#include "platform/d3d9/d3d9_caps.h"
#include "platform/d3d9/d3d9_constants.h"
#include "platform/d3d9/d3d9_control.h"
#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3d9/d3d9_present.h"
#include "platform/d3d9/d3d9_types.h"
