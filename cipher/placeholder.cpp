namespace quillbox::cipher {}
