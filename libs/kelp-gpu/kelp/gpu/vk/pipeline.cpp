/*
 * Builds the Vulkan objects a draw needs: binding layouts, descriptor sets, shader modules and
 * graphics pipelines. BindGroupLayouts come first; a BindGroup fills one with resources, and a
 * PipelineLayout lists them in set order for a RenderPipeline. Each constructor does all its
 * Vulkan work at once, and on failure it reports to the device and leaves a null handle instead of
 * throwing, so the matching destructor has nothing to free. Objects hold shared pointers to what
 * they were built from, which keeps the device alive until their own handles are destroyed.
 */
#include "kelp/gpu/vk/pipeline.h"

#include <array>
#include <string>
#include <map>
#include <vector>

namespace kelp::gpu::vk {
namespace {

VkDescriptorType descriptor_type(BindingType t) {
  switch (t) {
    case BindingType::UniformBuffer: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case BindingType::StorageBuffer:
    // Vulkan has a single storage buffer type, so the read-only distinction is lost here and both
    // kinds count towards the same pool size in BindGroup.
    case BindingType::ReadOnlyStorageBuffer: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case BindingType::SampledTexture: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case BindingType::Sampler: return VK_DESCRIPTOR_TYPE_SAMPLER;
    case BindingType::StorageTexture: return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
  }
  return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
}

// A stage's specialisation constants as Vulkan reads them, 32 bits each; no info for none.
class Specialization {
 public:
  // Packs the values back to back and describes each by id and byte offset. Constants with ids 3
  // and 7 get offsets 0 and 4, with a data size of 8. The offset is worked out before the value is
  // pushed, so it points at the slot about to be filled.
  explicit Specialization(const std::vector<SpecConstant>& constants) {
    for (const SpecConstant& c : constants) {
      entries_.push_back({.constantID = c.id,
                          .offset = static_cast<std::uint32_t>(values_.size() * sizeof(std::int32_t)),
                          .size = sizeof(std::int32_t)});
      values_.push_back(c.value);
    }
    // The data pointers are taken only after the loop, since a push_back may move the vectors'
    // storage.
    info_ = {.mapEntryCount = static_cast<std::uint32_t>(entries_.size()),
             .pMapEntries = entries_.data(),
             .dataSize = values_.size() * sizeof(std::int32_t),
             .pData = values_.data()};
  }
  // info_ points into this object's own vectors, so a copied one would go on pointing into the
  // source object.
  Specialization(const Specialization&) = delete;
  Specialization& operator=(const Specialization&) = delete;
  // The result points into this object and must not outlive it. Null tells Vulkan that the stage
  // keeps its constants' default values.
  const VkSpecializationInfo* info() const { return entries_.empty() ? nullptr : &info_; }

 private:
  std::vector<VkSpecializationMapEntry> entries_;
  std::vector<std::int32_t> values_;
  VkSpecializationInfo info_{};
};

// Translates bit by bit, so a binding seen by several stages keeps them all: VERTEX | FRAGMENT
// gives both Vulkan bits. Other bits are ignored.
VkShaderStageFlags stage_flags(std::uint32_t s) {
  VkShaderStageFlags f = 0;
  if ((s & shader_stage::VERTEX) != 0) f |= VK_SHADER_STAGE_VERTEX_BIT;
  if ((s & shader_stage::FRAGMENT) != 0) f |= VK_SHADER_STAGE_FRAGMENT_BIT;
  if ((s & shader_stage::COMPUTE) != 0) f |= VK_SHADER_STAGE_COMPUTE_BIT;
  return f;
}

VkFormat vertex_format(VertexFormat f) {
  switch (f) {
    case VertexFormat::Float32x2: return VK_FORMAT_R32G32_SFLOAT;
    case VertexFormat::Float32x4: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case VertexFormat::Uint32x4: return VK_FORMAT_R32G32B32A32_UINT;
  }
  return VK_FORMAT_UNDEFINED;
}

VkBlendFactor blend_factor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return VK_BLEND_FACTOR_ZERO;
    case BlendFactor::One: return VK_BLEND_FACTOR_ONE;
    case BlendFactor::SrcAlpha: return VK_BLEND_FACTOR_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha: return VK_BLEND_FACTOR_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
  }
  return VK_BLEND_FACTOR_ONE;
}

VkBlendOp blend_op(BlendOp o) {
  switch (o) {
    case BlendOp::Add: return VK_BLEND_OP_ADD;
    case BlendOp::Subtract: return VK_BLEND_OP_SUBTRACT;
    case BlendOp::ReverseSubtract: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case BlendOp::Min: return VK_BLEND_OP_MIN;
    case BlendOp::Max: return VK_BLEND_OP_MAX;
  }
  return VK_BLEND_OP_ADD;
}

}  // namespace

// Keeps the entries as well as the Vulkan layout, because BindGroup reads them back to size its
// pool and to find each binding's type.
BindGroupLayout::BindGroupLayout(std::shared_ptr<Device> device, std::string label, std::vector<LayoutEntry> entries)
    : device_(std::move(device)), entries_(std::move(entries)) {
  std::vector<VkDescriptorSetLayoutBinding> bindings;
  for (const auto& e : entries_) {
    bindings.push_back(VkDescriptorSetLayoutBinding{
        .binding = e.binding,
        .descriptorType = descriptor_type(e.type),
        .descriptorCount = 1,
        .stageFlags = stage_flags(e.stages),
    });
  }
  const VkDescriptorSetLayoutCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO,
      .bindingCount = static_cast<std::uint32_t>(bindings.size()),
      .pBindings = bindings.data(),
  };
  if (vkCreateDescriptorSetLayout(device_->handle(), &info, nullptr, &layout_) != VK_SUCCESS) {
    // A failed create call may leave the output undefined, so the handle is reset for the
    // destructor's null check.
    layout_ = VK_NULL_HANDLE;
    device_->report_error("bind group layout not created");
    return;
  }
  device_->name(VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT, reinterpret_cast<std::uint64_t>(layout_), label);
}

BindGroupLayout::~BindGroupLayout() {
  if (layout_ != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(device_->handle(), layout_, nullptr);
}

// Gives each group a private pool that holds exactly one set. That costs a pool per group, but
// needs no shared allocator or locking, and freeing is one call.
BindGroup::BindGroup(std::shared_ptr<BindGroupLayout> layout, std::string label, std::vector<BindEntry> entries)
    : layout_(std::move(layout)) {
  Device& device = layout_->device();
  // Sums the layout's entries by Vulkan type, as the pool wants a total for each. Two uniform
  // buffers, one storage buffer and one read-only storage buffer give two uniform and two storage
  // descriptors.
  std::map<VkDescriptorType, std::uint32_t> counts;
  for (const auto& e : layout_->entries()) ++counts[descriptor_type(e.type)];
  std::vector<VkDescriptorPoolSize> sizes;
  for (const auto& [type, n] : counts) sizes.push_back({type, n});
  const VkDescriptorPoolCreateInfo pool_info{
      .sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO,
      .maxSets = 1,
      .poolSizeCount = static_cast<std::uint32_t>(sizes.size()),
      .pPoolSizes = sizes.data(),
  };
  if (vkCreateDescriptorPool(device.handle(), &pool_info, nullptr, &pool_) != VK_SUCCESS) {
    pool_ = VK_NULL_HANDLE;
    device.report_error("bind group pool not created");
    return;
  }
  const VkDescriptorSetLayout set_layout = layout_->handle();
  const VkDescriptorSetAllocateInfo alloc{
      .sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO,
      .descriptorPool = pool_,
      .descriptorSetCount = 1,
      .pSetLayouts = &set_layout,
  };
  if (vkAllocateDescriptorSets(device.handle(), &alloc, &set_) != VK_SUCCESS) {
    set_ = VK_NULL_HANDLE;
    device.report_error("bind group not allocated");
    return;
  }
  device.name(VK_OBJECT_TYPE_DESCRIPTOR_SET, reinterpret_cast<std::uint64_t>(set_), label);
  // The descriptor set holds raw handles and owns nothing, so keep_ holds a shared pointer to
  // everything the set refers to for as long as the group lives.
  keep_.push_back(layout_);
  // Infos must stay put until the update: reserve so pointers into them hold.
  std::vector<VkDescriptorBufferInfo> buffers;
  std::vector<VkDescriptorImageInfo> images;
  buffers.reserve(entries.size());
  images.reserve(entries.size());
  std::vector<VkWriteDescriptorSet> writes;
  for (const auto& e : entries) {
    // A BindEntry holds a resource but not how the shader sees it; a buffer could be uniform or
    // storage. The type therefore comes from the layout entry with the same binding number, and
    // must agree with it for the write to be valid.
    BindingType type = BindingType::UniformBuffer;
    for (const auto& le : layout_->entries()) {
      if (le.binding == e.binding) type = le.type;
    }
    VkWriteDescriptorSet w{
        .sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET,
        .dstSet = set_,
        .dstBinding = e.binding,
        .descriptorCount = 1,
        .descriptorType = descriptor_type(type),
    };
    if (const auto* b = std::get_if<BufferBinding>(&e.resource)) {
      // Without a size, the binding runs from the offset to the end of the buffer.
      buffers.push_back({b->buffer->handle(), b->offset, b->size.value_or(VK_WHOLE_SIZE)});
      w.pBufferInfo = &buffers.back();
      keep_.push_back(b->buffer);
    } else if (const auto* v = std::get_if<std::shared_ptr<TextureView>>(&e.resource)) {
      // The layout named here must be the one the image is in when the shader reads it; images
      // stay in the general layout, so no transition is needed before binding.
      images.push_back({VK_NULL_HANDLE, (*v)->handle(), VK_IMAGE_LAYOUT_GENERAL});
      w.pImageInfo = &images.back();
      keep_.push_back(*v);
    } else if (const auto* s = std::get_if<std::shared_ptr<Sampler>>(&e.resource)) {
      // A sampler travels in the same struct as an image, but Vulkan reads only its sampler field,
      // so the view and layout are placeholders.
      images.push_back({(*s)->handle(), VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED});
      w.pImageInfo = &images.back();
      keep_.push_back(*s);
    }
    writes.push_back(w);
  }
  // All writes go in one call while buffers and images are still in scope. Vulkan copies the infos
  // during the call, so the vectors can go afterwards.
  vkUpdateDescriptorSets(device.handle(), static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
}

// Destroying the pool frees the set with it, so set_ needs no call of its own. The device is
// reached through layout_, which is released only after this body has run.
BindGroup::~BindGroup() {
  if (pool_ != VK_NULL_HANDLE) vkDestroyDescriptorPool(layout_->device().handle(), pool_, nullptr);
}

PipelineLayout::PipelineLayout(std::shared_ptr<Device> device, std::string label,
                               std::vector<std::shared_ptr<BindGroupLayout>> groups)
    : device_(std::move(device)), groups_(std::move(groups)) {
  std::vector<VkDescriptorSetLayout> sets;
  // A layout's position in the list is its set number in the shader: the second one is set 1.
  // Reordering groups changes what shaders see.
  for (const auto& g : groups_) sets.push_back(g->handle());
  const VkPipelineLayoutCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO,
      .setLayoutCount = static_cast<std::uint32_t>(sets.size()),
      .pSetLayouts = sets.data(),
  };
  if (vkCreatePipelineLayout(device_->handle(), &info, nullptr, &layout_) != VK_SUCCESS) {
    layout_ = VK_NULL_HANDLE;
    device_->report_error("pipeline layout not created");
    return;
  }
  device_->name(VK_OBJECT_TYPE_PIPELINE_LAYOUT, reinterpret_cast<std::uint64_t>(layout_), label);
}

PipelineLayout::~PipelineLayout() {
  if (layout_ != VK_NULL_HANDLE) vkDestroyPipelineLayout(device_->handle(), layout_, nullptr);
}

ShaderModule::ShaderModule(std::shared_ptr<Device> device, std::string label, std::span<const std::uint32_t> spirv)
    : device_(std::move(device)), label_(std::move(label)) {
  const VkShaderModuleCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO,
      .codeSize = spirv.size_bytes(),
      .pCode = spirv.data(),
  };
  if (vkCreateShaderModule(device_->handle(), &info, nullptr, &module_) != VK_SUCCESS) {
    module_ = VK_NULL_HANDLE;
    device_->report_error("shader module \"" + label_ + "\" not created");
    return;
  }
  device_->name(VK_OBJECT_TYPE_SHADER_MODULE, reinterpret_cast<std::uint64_t>(module_), label_);
}

ShaderModule::~ShaderModule() {
  if (module_ != VK_NULL_HANDLE) vkDestroyShaderModule(device_->handle(), module_, nullptr);
}

// Fills a chain of local structs that point at each other and at strings in desc, then makes a
// single create call. Everything pointed to has to live until that call returns, which is why even
// small values such as color_format are named locals.
RenderPipeline::RenderPipeline(std::shared_ptr<Device> device, const RenderPipelineDesc& desc)
    : device_(std::move(device)), layout_(desc.layout), format_(desc.format), label_(desc.label) {
  // Named locals and not temporaries, since the stage structs below keep pointers into them.
  const Specialization vertex_constants(desc.vertex.constants);
  const Specialization fragment_constants(desc.fragment.constants);
  const std::array<VkPipelineShaderStageCreateInfo, 2> stages{{
      {.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO,
       .stage = VK_SHADER_STAGE_VERTEX_BIT,
       .module = desc.vertex.module->handle(),
       .pName = desc.vertex.entry.c_str(),
       .pSpecializationInfo = vertex_constants.info()},
      {.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO,
       .stage = VK_SHADER_STAGE_FRAGMENT_BIT,
       .module = desc.fragment.module->handle(),
       .pName = desc.fragment.entry.c_str(),
       .pSpecializationInfo = fragment_constants.info()},
  }};
  std::vector<VkVertexInputBindingDescription> bindings;
  std::vector<VkVertexInputAttributeDescription> attributes;
  // A buffer's index in desc.buffers becomes its binding number, the slot a draw has to bind it
  // at. Attributes of all buffers go into one flat list, and the i in each ties it back to its
  // buffer; shader locations must thus be unique across buffers.
  for (std::uint32_t i = 0; i < desc.buffers.size(); ++i) {
    const auto& b = desc.buffers[i];
    bindings.push_back({i, b.stride, b.step == StepMode::Instance ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
    for (const auto& a : b.attributes) attributes.push_back({a.location, i, vertex_format(a.format), a.offset});
  }
  const VkPipelineVertexInputStateCreateInfo vertex_input{
      .sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO,
      .vertexBindingDescriptionCount = static_cast<std::uint32_t>(bindings.size()),
      .pVertexBindingDescriptions = bindings.data(),
      .vertexAttributeDescriptionCount = static_cast<std::uint32_t>(attributes.size()),
      .pVertexAttributeDescriptions = attributes.data(),
  };
  const VkPipelineInputAssemblyStateCreateInfo assembly{
      .sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO,
      .topology = desc.topology == Topology::TriangleStrip ? VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP
                                                           : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST,
  };
  // Only the counts are set. The rectangles are dynamic state, so their pointers may stay null.
  const VkPipelineViewportStateCreateInfo viewport{
      .sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO,
      .viewportCount = 1,
      .scissorCount = 1,
  };
  const VkPipelineRasterizationStateCreateInfo raster{
      .sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO,
      .polygonMode = VK_POLYGON_MODE_FILL,
      .cullMode = VK_CULL_MODE_NONE,
      .frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE,
      .lineWidth = 1.0f,
  };
  const VkPipelineMultisampleStateCreateInfo multisample{
      .sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO,
      .rasterizationSamples = VK_SAMPLE_COUNT_1_BIT,
  };
  // The write mask matters even with blending off: left at zero, no channel would be written. The
  // factors stay zero in that case and are ignored.
  VkPipelineColorBlendAttachmentState attachment{
      .blendEnable = desc.blend ? VK_TRUE : VK_FALSE,
      .colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                        VK_COLOR_COMPONENT_A_BIT,
  };
  if (desc.blend) {
    attachment.srcColorBlendFactor = blend_factor(desc.blend->color.src);
    attachment.dstColorBlendFactor = blend_factor(desc.blend->color.dst);
    attachment.colorBlendOp = blend_op(desc.blend->color.op);
    attachment.srcAlphaBlendFactor = blend_factor(desc.blend->alpha.src);
    attachment.dstAlphaBlendFactor = blend_factor(desc.blend->alpha.dst);
    attachment.alphaBlendOp = blend_op(desc.blend->alpha.op);
  }
  const VkPipelineColorBlendStateCreateInfo blend{
      .sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO,
      .attachmentCount = 1,
      .pAttachments = &attachment,
  };
  // As neither is baked in, one pipeline serves targets of any size, but a command buffer must set
  // both viewport and scissor before drawing with it.
  const std::array<VkDynamicState, 2> dynamic_states{VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  const VkPipelineDynamicStateCreateInfo dynamic{
      .sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO,
      .dynamicStateCount = static_cast<std::uint32_t>(dynamic_states.size()),
      .pDynamicStates = dynamic_states.data(),
  };
  const VkFormat color_format = to_vk(desc.format);
  // Stands in for a render pass object under dynamic rendering. The format must match that of the
  // view being rendered to, so drawing to another format takes another pipeline. No depth format
  // is given, so there is no depth test.
  const VkPipelineRenderingCreateInfo rendering{
      .sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO,
      .colorAttachmentCount = 1,
      .pColorAttachmentFormats = &color_format,
  };
  const VkGraphicsPipelineCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO,
      .pNext = &rendering,
      .stageCount = static_cast<std::uint32_t>(stages.size()),
      .pStages = stages.data(),
      .pVertexInputState = &vertex_input,
      .pInputAssemblyState = &assembly,
      .pViewportState = &viewport,
      .pRasterizationState = &raster,
      .pMultisampleState = &multisample,
      .pColorBlendState = &blend,
      .pDynamicState = &dynamic,
      .layout = layout_->handle(),
  };
  // The device's pipeline cache is passed in so that compiled results can be reused between
  // similar pipelines.
  if (vkCreateGraphicsPipelines(device_->handle(), device_->pipeline_cache(), 1, &info, nullptr, &pipeline_) != VK_SUCCESS) {
    pipeline_ = VK_NULL_HANDLE;
    device_->report_error("render pipeline \"" + label_ + "\" not created");
    return;
  }
  device_->name(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<std::uint64_t>(pipeline_), label_);
}

// Vulkan requires that no submitted work still uses the pipeline at this point, so the last
// reference has to be held until that work is done.
RenderPipeline::~RenderPipeline() {
  if (pipeline_ != VK_NULL_HANDLE) vkDestroyPipeline(device_->handle(), pipeline_, nullptr);
}

}  // namespace kelp::gpu::vk
