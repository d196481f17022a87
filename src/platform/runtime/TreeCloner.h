#pragma once

// Copies an object tree without waking it: objects, their components and every designer field, with
// references into the tree remapped to the copies (the CloneMap). The source is read whole before the
// copy joins its parent, so a tree may be cloned under itself. Objects are built breadth first, which
// keeps each object's children in order; fields are copied once every copy exists, so a reference to
// any part of the tree finds its copy.

#include <string>
#include <vector>

namespace engine {

class CloneMap;
class Component;
class GameObject;
class Scene;

class TreeCloner {
 public:
  struct Node {
    const GameObject* source;
    size_t parent;  // index into the nodes; SIZE_MAX for the root
  };
  struct Pair {
    const Component* source;
    Component* target;
  };
  // The lists a clone works in, kept by their owner for their storage. A clone calls no game code, so
  // one set serves every clone in turn.
  struct Buffers {
    std::vector<Node> nodes;
    std::vector<GameObject*> built;
    std::vector<Pair> pairs;
  };

  TreeCloner(CloneMap& map, Buffers& buffers) : map_(map), buffers_(buffers) {}

  GameObject& Clone(const GameObject& original, Scene& scene, GameObject* parent);

  // A bare object in a scene or under a parent; it wakes with its tree when the runtime initialises it.
  static GameObject& CreateUninitialised(Scene& scene, GameObject* parent, std::string name,
                                         size_t componentCapacity = 1);

 private:
  void ReadTree(const GameObject& original);
  void CopyComponents(const GameObject& source, GameObject& target);

  CloneMap& map_;
  Buffers& buffers_;
};

}  // namespace engine
