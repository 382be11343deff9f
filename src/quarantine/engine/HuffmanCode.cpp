// The code tree of the container format. The pairing rule and the walk order are fixed
// to the byte: containers written by earlier versions must stay readable, and encoding
// a decoded container again reproduces it exactly.
#include "quarantine/engine/HuffmanCode.h"

#include <vector>

namespace quarantine::huffman {

int BuildTree(Tree& nodes, int leafCount) {
  int count = leafCount;
  for (int parentless = leafCount; parentless > 1; --parentless) {
    int a = -1;
    int b = -1;
    for (int i = 0; i < count; ++i) {
      if (nodes[i].parent != -1) continue;
      if (a == -1) {
        a = i;
      } else if (b == -1) {
        b = i;
      } else {
        const int32_t w = nodes[i].weight;
        const int32_t wa = nodes[a].weight;
        const int32_t wb = nodes[b].weight;
        if (w < wa) {
          if (w < wb && wa < wb)
            b = i;
          else
            a = i;
        } else if (w < wb) {
          b = i;
        }
      }
    }
    Node& joined = nodes[count];
    joined.weight = nodes[a].weight + nodes[b].weight;
    joined.left = static_cast<int16_t>(a);
    joined.right = static_cast<int16_t>(b);
    joined.value = -1;
    joined.parent = -1;
    nodes[a].parent = static_cast<int16_t>(count);
    nodes[b].parent = static_cast<int16_t>(count);
    ++count;
  }
  return count - 1;
}

void AssignCodes(const Tree& nodes, int root, CodeTable& codes) {
  struct Step {
    int node;
    BitSequence path;
  };
  std::vector<Step> stack{{root, {}}};
  while (!stack.empty()) {
    Step step = stack.back();
    stack.pop_back();
    const Node& node = nodes[step.node];
    if (node.value >= 0) {
      codes[node.value] = step.path;
      continue;
    }
    // Right pushed first so that the left side is walked first.
    BitSequence right = step.path;
    right.Append(true);
    stack.push_back({node.right, right});
    BitSequence left = step.path;
    left.Append(false);
    stack.push_back({node.left, left});
  }
}

}  // namespace quarantine::huffman
