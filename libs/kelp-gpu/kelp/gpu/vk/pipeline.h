/*
 * Wraps Vulkan handles in owning objects built from plain description structs. LayoutEntry lists
 * make a BindGroupLayout, those layouts make a PipelineLayout, and that layout together with the
 * shader stages of a RenderPipelineDesc makes a RenderPipeline. A BindGroup supplies the buffers,
 * views and samplers for one BindGroupLayout. Objects share ownership of what they were made from,
 * so the device is still there when a destructor runs.
 */
#pragma once
// Bind group layouts and bind groups (descriptor sets), pipeline layouts, shader
// modules from SPIR-V words and render pipelines for dynamic rendering.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <vulkan/vulkan.h>

#include "kelp/gpu/vk/device.h"
#include "kelp/gpu/vk/format.h"
#include "kelp/gpu/vk/resources.h"

namespace kelp::gpu::vk {

namespace shader_stage {
// These are not Vulkan's own stage bits: FRAGMENT is 2 here but 0x10 in VkShaderStageFlagBits, so
// a mask has to be translated before it reaches a Vulkan struct.
inline constexpr std::uint32_t VERTEX = 1u << 0;
inline constexpr std::uint32_t FRAGMENT = 1u << 1;
inline constexpr std::uint32_t COMPUTE = 1u << 2;
}  // namespace shader_stage

// Vulkan has one descriptor type for both kinds of storage buffer, so the read-only distinction
// exists at this level and in the shader, not in the descriptor.
enum class BindingType : std::uint8_t {
  UniformBuffer,
  StorageBuffer,
  ReadOnlyStorageBuffer,
  SampledTexture,  // read with texel loads or through a separate sampler
  Sampler,
  StorageTexture,
};

struct LayoutEntry {
  std::uint32_t binding = 0;
  // An OR of shader_stage bits, such as VERTEX | FRAGMENT = 3. The default 0 names no stage.
  std::uint32_t stages = 0;
  BindingType type = BindingType::UniformBuffer;
};

class BindGroupLayout {
 public:
  BindGroupLayout(std::shared_ptr<Device> device, std::string label, std::vector<LayoutEntry> entries);
  ~BindGroupLayout();
  BindGroupLayout(const BindGroupLayout&) = delete;
  BindGroupLayout& operator=(const BindGroupLayout&) = delete;
  VkDescriptorSetLayout handle() const { return layout_; }
  const std::vector<LayoutEntry>& entries() const { return entries_; }
  Device& device() const { return *device_; }

 private:
  // Members are released only after the destructor body has run, so the device outlives layout_.
  std::shared_ptr<Device> device_;
  VkDescriptorSetLayout layout_ = VK_NULL_HANDLE;
  std::vector<LayoutEntry> entries_;
};

struct BufferBinding {
  std::shared_ptr<Buffer> buffer;
  // In bytes. With a 1024-byte buffer, offset 256 and no size, the binding covers the last 768
  // bytes.
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> size;  // none: to the end of the buffer
};

struct BindEntry {
  std::uint32_t binding = 0;
  // Three alternatives serve six binding types: the buffer kinds take a BufferBinding, both
  // texture kinds a view. A default entry holds a BufferBinding whose buffer is null.
  std::variant<BufferBinding, std::shared_ptr<TextureView>, std::shared_ptr<Sampler>> resource;
};

class BindGroup {
 public:
  BindGroup(std::shared_ptr<BindGroupLayout> layout, std::string label, std::vector<BindEntry> entries);
  ~BindGroup();
  BindGroup(const BindGroup&) = delete;
  BindGroup& operator=(const BindGroup&) = delete;
  VkDescriptorSet handle() const { return set_; }
  // What must live while a command uses the group.
  const std::vector<std::shared_ptr<const void>>& resources() const { return keep_; }

 private:
  std::shared_ptr<BindGroupLayout> layout_;
  // Destroying a descriptor pool also frees the sets allocated from it, so a set must not be used
  // once its pool is gone.
  VkDescriptorPool pool_ = VK_NULL_HANDLE;
  VkDescriptorSet set_ = VK_NULL_HANDLE;
  // A descriptor set refers to raw handles and keeps nothing alive itself. The void pointers still
  // run the right destructors, because a shared_ptr remembers its deleter.
  std::vector<std::shared_ptr<const void>> keep_;
};

class PipelineLayout {
 public:
  PipelineLayout(std::shared_ptr<Device> device, std::string label,
                 std::vector<std::shared_ptr<BindGroupLayout>> groups);
  ~PipelineLayout();
  PipelineLayout(const PipelineLayout&) = delete;
  PipelineLayout& operator=(const PipelineLayout&) = delete;
  VkPipelineLayout handle() const { return layout_; }

 private:
  std::shared_ptr<Device> device_;
  // Vulkan numbers sets by their position in the pipeline layout, so the order of the groups
  // matters.
  std::vector<std::shared_ptr<BindGroupLayout>> groups_;
  VkPipelineLayout layout_ = VK_NULL_HANDLE;
};

class ShaderModule {
 public:
  // The span counts 32-bit words while Vulkan's codeSize counts bytes: 100 words are 400 bytes.
  ShaderModule(std::shared_ptr<Device> device, std::string label, std::span<const std::uint32_t> spirv);
  ~ShaderModule();
  ShaderModule(const ShaderModule&) = delete;
  ShaderModule& operator=(const ShaderModule&) = delete;
  VkShaderModule handle() const { return module_; }
  const std::string& label() const { return label_; }

 private:
  std::shared_ptr<Device> device_;
  VkShaderModule module_ = VK_NULL_HANDLE;
  std::string label_;
};

enum class VertexFormat : std::uint8_t { Float32x2, Float32x4, Uint32x4 };
enum class StepMode : std::uint8_t { Vertex, Instance };

struct VertexAttribute {
  VertexFormat format = VertexFormat::Float32x4;
  // In bytes from the start of an element. Two Float32x2 attributes packed together sit at offsets
  // 0 and 8 with a stride of 16.
  std::uint32_t offset = 0;
  std::uint32_t location = 0;
};

struct VertexBufferLayout {
  std::uint32_t stride = 0;
  StepMode step = StepMode::Vertex;
  std::vector<VertexAttribute> attributes;
};

enum class BlendFactor : std::uint8_t { Zero, One, SrcAlpha, OneMinusSrcAlpha, DstAlpha, OneMinusDstAlpha };
// Subtract is source minus destination and ReverseSubtract the opposite. Min and Max ignore the
// blend factors in Vulkan.
enum class BlendOp : std::uint8_t { Add, Subtract, ReverseSubtract, Min, Max };

// The defaults compute source * 1 + destination * 0, which is a plain overwrite.
struct BlendComponent {
  BlendFactor src = BlendFactor::One;
  BlendFactor dst = BlendFactor::Zero;
  BlendOp op = BlendOp::Add;
};

struct BlendState {
  BlendComponent color;
  BlendComponent alpha;
};

// Source over for premultiplied colour: one, one minus source alpha.
inline constexpr BlendState BLEND_PREMULTIPLIED{
    .color = {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOp::Add},
    .alpha = {BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOp::Add},
};
// Additive accumulation.
inline constexpr BlendState BLEND_ADDITIVE{
    .color = {BlendFactor::One, BlendFactor::One, BlendOp::Add},
    .alpha = {BlendFactor::One, BlendFactor::One, BlendOp::Add},
};

// A strip draws a rectangle from 4 vertices, where a list needs 6.
enum class Topology : std::uint8_t { TriangleList, TriangleStrip };

// A specialisation constant of a stage: the 32-bit integer for the constant_id `id`.
struct SpecConstant {
  std::uint32_t id = 0;
  std::int32_t value = 0;
  // Compares id and value, so two constant lists are equal only with the same entries in the same
  // order.
  friend bool operator==(const SpecConstant&, const SpecConstant&) = default;
};

struct ShaderStage {
  std::shared_ptr<ShaderModule> module;
  std::string entry = "main";
  std::vector<SpecConstant> constants;  // none: the module's defaults
};

struct RenderPipelineDesc {
  std::string label;
  std::shared_ptr<PipelineLayout> layout;
  ShaderStage vertex;
  ShaderStage fragment;
  std::vector<VertexBufferLayout> buffers;
  Topology topology = Topology::TriangleStrip;
  // Under dynamic rendering this must match the format of the colour attachment being drawn to.
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::optional<BlendState> blend;  // none: replace
};

class RenderPipeline {
 public:
  RenderPipeline(std::shared_ptr<Device> device, const RenderPipelineDesc& desc);
  ~RenderPipeline();
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;
  VkPipeline handle() const { return pipeline_; }
  // Dereferences layout_ without a check, so the pipeline must have been made with a layout.
  VkPipelineLayout layout() const { return layout_->handle(); }
  TextureFormat format() const { return format_; }
  const std::string& label() const { return label_; }

 private:
  std::shared_ptr<Device> device_;
  std::shared_ptr<PipelineLayout> layout_;
  VkPipeline pipeline_ = VK_NULL_HANDLE;
  // Has no default value, so the constructor must set it.
  TextureFormat format_;
  std::string label_;
};

}  // namespace kelp::gpu::vk
