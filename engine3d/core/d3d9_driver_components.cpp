// The components the driver always has, joined to the device system.
#include "engine3d/core/d3d9_camera.h"
#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_im2d.h"
#include "engine3d/core/d3d9_im3d.h"
#include "engine3d/core/d3d9_raster.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_vertex_buffer.h"

namespace varnok::engine {

void InstallD3D9DriverComponents() {
    InstallD3D9RenderStates();
    InstallD3D9VertexBuffers();
    InstallD3D9Im2D();
    InstallD3D9Im3D();
    InstallD3D9Rasters();
    InstallD3D9Cameras();
}

}  // namespace varnok::engine
