/*
 * Creates a GPU buffer sized from the given vector and uploads the whole vector into it; the error
 * of either step goes through one status to the log, so a caller gets a filled buffer or an empty
 * handle.
 */
#include "render/GpuBuffers.h"

#include "platform/log.h"

platform::VertexBufferHandle MakeVertexBuffer(platform::GpuContext* context, const std::vector<float>& data,
                                              int floatsPerVertex, std::string_view logPrefix) {
    // 12 floats at 3 per vertex give 4 vertices; floatsPerVertex must not be 0.
    const int vertices = static_cast<int>(data.size()) / floatsPerVertex;
    auto made = context->CreateVertexBuffer(vertices, floatsPerVertex);
    platform::GpuStatus status{made.error};
    if (made.Ok()) status = context->UploadVertices(made.resource, data.data(), vertices);
    if (!status.Ok()) {
        Log(logPrefix, status.error);
        return {};
    }
    // A member of a local is not moved implicitly.
    return std::move(made.resource);
}

platform::IndexBufferHandle MakeIndexBuffer(platform::GpuContext* context,
                                            const std::vector<uint32_t>& indices,
                                            std::string_view logPrefix) {
    const int count = static_cast<int>(indices.size());
    auto made = context->CreateIndexBuffer(count);
    platform::GpuStatus status{made.error};
    if (made.Ok()) status = context->UploadIndices(made.resource, indices.data(), count);
    if (!status.Ok()) {
        Log(logPrefix, status.error);
        return {};
    }
    return std::move(made.resource);
}
