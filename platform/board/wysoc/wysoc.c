// SPDX-License-Identifier: GPL-2.0
/*
 * The platform kernel's nodes of the simulated gateway, for the board:
 *
 *   /proc/wysoc/wyci_cmd            a write stores the command line (the
 *                                   bytes written through one open file, at
 *                                   most WYSOC_LINE_MAX); a read answers
 *                                   "%d\n", the handler slot of the line last
 *                                   written by anyone before that open file's
 *                                   first read
 *   /proc/wysoc/wysupport_adslinfo  the ADSL line's state, read-only text
 *
 * The command table and the ADSL text come from the simulator's own data
 * files, turned into wysoc_data.h at build time (gen-data.sh).
 */
#include <linux/kernel.h>
#include <linux/module.h>
#include <linux/mutex.h>
#include <linux/proc_fs.h>
#include <linux/seq_file.h>
#include <linux/slab.h>
#include <linux/spinlock.h>
#include <linux/string.h>
#include <linux/uaccess.h>

#include "wysoc_data.h"

#define WYSOC_LINE_MAX 4096

/* What one open file of the command node holds. */
struct wysoc_file {
	struct mutex lock;	/* threads may share the open file */
	char *line;		/* written through this file, not terminated */
	size_t len;
	bool answered;		/* the answer is fixed at the first read */
	char answer[16];
	size_t answer_len;
};

static DEFINE_SPINLOCK(wysoc_lock);
static int wysoc_last_slot;	/* slot of the line last written, by anyone */
static struct proc_dir_entry *wysoc_dir;

static bool wysoc_blank(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/* The next blank-separated word of buf[*pos..len), as start and length. */
static size_t wysoc_next_word(const char *buf, size_t len, size_t *pos,
			      const char **word)
{
	size_t b = *pos, e;

	while (b < len && wysoc_blank(buf[b]))
		b++;
	e = b;
	while (e < len && !wysoc_blank(buf[e]))
		e++;
	*word = buf + b;
	*pos = e;
	return e - b;
}

/* The line's second word (the first is the program name) in the table. */
static int wysoc_slot(const char *line, size_t len)
{
	const char *word;
	size_t pos = 0, n, i;

	wysoc_next_word(line, len, &pos, &word);
	n = wysoc_next_word(line, len, &pos, &word);
	if (!n)
		return 0;
	for (i = 0; i < ARRAY_SIZE(wysoc_cmds); i++)
		if (strlen(wysoc_cmds[i].word) == n &&
		    !memcmp(wysoc_cmds[i].word, word, n))
			return wysoc_cmds[i].slot;
	return 0;
}

static int wysoc_cmd_open(struct inode *inode, struct file *file)
{
	struct wysoc_file *f = kzalloc(sizeof(*f), GFP_KERNEL);

	if (!f)
		return -ENOMEM;
	mutex_init(&f->lock);
	file->private_data = f;
	return 0;
}

static int wysoc_cmd_release(struct inode *inode, struct file *file)
{
	struct wysoc_file *f = file->private_data;

	mutex_destroy(&f->lock);
	kfree(f->line);
	kfree(f);
	return 0;
}

static ssize_t wysoc_cmd_write(struct file *file, const char __user *buf,
			       size_t count, loff_t *ppos)
{
	struct wysoc_file *f = file->private_data;
	ssize_t ret = count;
	int slot;

	mutex_lock(&f->lock);
	if (count > WYSOC_LINE_MAX - f->len) {
		ret = -EFBIG;
		goto out;
	}
	if (!f->line) {
		f->line = kmalloc(WYSOC_LINE_MAX, GFP_KERNEL);
		if (!f->line) {
			ret = -ENOMEM;
			goto out;
		}
	}
	if (copy_from_user(f->line + f->len, buf, count)) {
		ret = -EFAULT;
		goto out;
	}
	f->len += count;
	slot = wysoc_slot(f->line, f->len);
	spin_lock(&wysoc_lock);
	wysoc_last_slot = slot;
	spin_unlock(&wysoc_lock);
out:
	mutex_unlock(&f->lock);
	return ret;
}

static ssize_t wysoc_cmd_read(struct file *file, char __user *buf,
			      size_t count, loff_t *ppos)
{
	struct wysoc_file *f = file->private_data;
	ssize_t ret;
	int slot;

	mutex_lock(&f->lock);
	if (!f->answered) {
		spin_lock(&wysoc_lock);
		slot = wysoc_last_slot;
		spin_unlock(&wysoc_lock);
		f->answer_len = scnprintf(f->answer, sizeof(f->answer), "%d\n", slot);
		f->answered = true;
	}
	ret = simple_read_from_buffer(buf, count, ppos, f->answer, f->answer_len);
	mutex_unlock(&f->lock);
	return ret;
}

static const struct proc_ops wysoc_cmd_ops = {
	.proc_open	= wysoc_cmd_open,
	.proc_release	= wysoc_cmd_release,
	.proc_read	= wysoc_cmd_read,
	.proc_write	= wysoc_cmd_write,
	.proc_lseek	= default_llseek,
};

static int wysoc_adslinfo_show(struct seq_file *m, void *v)
{
	seq_puts(m, wysoc_adslinfo);
	return 0;
}

static int __init wysoc_init(void)
{
	wysoc_dir = proc_mkdir("wysoc", NULL);
	if (!wysoc_dir)
		return -ENOMEM;
	if (!proc_create("wyci_cmd", 0644, wysoc_dir, &wysoc_cmd_ops) ||
	    !proc_create_single("wysupport_adslinfo", 0444, wysoc_dir,
				wysoc_adslinfo_show)) {
		proc_remove(wysoc_dir);
		return -ENOMEM;
	}
	return 0;
}

static void __exit wysoc_exit(void)
{
	proc_remove(wysoc_dir);
}

module_init(wysoc_init);
module_exit(wysoc_exit);
MODULE_DESCRIPTION("Command and ADSL nodes of the simulated gateway's platform kernel");
MODULE_LICENSE("GPL");
