#pragma once
// Vertex and index buffers made and filled in one step, for the texture coordinates, view positions and index
// lists of the render folder. A failure is logged under the fixed prefix of its kind and gives no buffer.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gpu.h"

[[nodiscard]] platform::VertexBufferHandle MakeVertexBuffer(
    platform::GpuContext* context, const std::vector<float>& data, int floatsPerVertex,
    std::string_view logPrefix = "context3D.createVertexBuffer() - ");
[[nodiscard]] platform::IndexBufferHandle MakeIndexBuffer(
    platform::GpuContext* context, const std::vector<uint32_t>& indices,
    std::string_view logPrefix = "context3D.createIndexBuffer() - ");
